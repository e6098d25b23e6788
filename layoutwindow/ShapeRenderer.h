#pragma once
// The tile shape renderer: paints one tile with the shapes of the shown structure and of the
// structures placed in it, layer by layer in display order. Fills go through the tile fill
// (OR into a black picture, AND into any other); outlines, thin shapes and shapes of about one
// pixel are marks in a byte raster merged at the end. A function of the read-only context and
// the one tile it writes, so tiles can be painted on worker threads at once.
#include "layoutwindow/RenderContext.h"

// Paints tile (its Bitmap is resized to the context's tile size when needed) and sets Drawn.
void DrawDevidedBitmap(const TRenderContext& context, TDevidedBitmap& tile);
