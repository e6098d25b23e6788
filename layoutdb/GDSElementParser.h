#pragma once
// The element records of one chunk, parsed in two passes: counting what the chunk will store,
// then storing it straight into its final place in the structure.
#include "layoutdb/GDSByteSource.h"
#include "layoutdb/GDSChunk.h"

namespace GDSReading {

// Counts the chunk's shapes per layer slot, vertices, outline records, references and texts,
// and notes the first damage among its records.
void CountChunkElements(Chunk& chunk, const ByteSource& source);

// Stores the chunk's elements at the places laid out for it in structure (SlotBase and the other
// bases); the chunk keeps its reference names, text tables and rectangular-path boxes.
void StoreChunkElements(Chunk& chunk, TSTRUCTURE& structure, const ByteSource& source);

} // namespace GDSReading
