/*
 * Derives layer tables from the per-slot layer settings and checks the wiring roles.
 * DeriveWireRoles must run before UnbalancedWireRoles and WireTraceRefusal, which read the role
 * fields it fills; those checks return messages that WireSettingWrongMessage folds into one text.
 * DeriveProcessOrder and DeriveDisplayOrder build the ordered slot lists for processing and
 * drawing.
 */
#include "mainwindow/LayerDerivation.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The role field of a Wire code, nullptr for none.
int16_t* RoleField(TMainFormData& data, int wire)
{
    // Codes 1 to 13 map to the via, poly, high-resistance and metal role fields; any other code
    // has no role.
    switch (wire) {
    case 1: return &data.ViaLayerIndex[0];
    case 2: return &data.PolyLayerIndex[0];
    case 3: return &data.PolyLayerIndex[1];
    case 4: return &data.HighResiLayerIndex;
    case 5: return &data.MetalLayerIndex[0];
    case 6: return &data.ViaLayerIndex[1];
    case 7: return &data.MetalLayerIndex[1];
    case 8: return &data.ViaLayerIndex[2];
    case 9: return &data.MetalLayerIndex[2];
    case 10: return &data.ViaLayerIndex[3];
    case 11: return &data.MetalLayerIndex[3];
    case 12: return &data.ViaLayerIndex[4];
    case 13: return &data.MetalLayerIndex[4];
    default: return nullptr;
    }
}

}  // namespace

// Role fields hold 1-based slot numbers with 0 meaning none; example: a used slot 3 with Wire 5
// sets MetalLayerIndex[0] to 4.
void DeriveWireRoles(TMainFormData& data)
{
    data.HighResiLayerIndex = 0;
    data.PolyLayerIndex.fill(0);
    data.MetalLayerIndex.fill(0);
    data.ViaLayerIndex.fill(0);
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const TLAYER& layer = data.Layers[static_cast<size_t>(slot)];
        if (!layer.DataUsing)
            continue;
        if (int16_t* field = RoleField(data, layer.Wire))
            *field = static_cast<int16_t>(slot + 1);
    }
}

QString UnbalancedWireRoles(const TMainFormData& data)
{
    // Pairs ME(k+1) with VIA(k) for k 1 to 4; ME1 and the first via field are not checked here,
    // and only the first mismatch is reported.
    for (int k = 1; k < 5; ++k) {
        const bool metal = data.MetalLayerIndex[static_cast<size_t>(k)] != 0;
        const bool via = data.ViaLayerIndex[static_cast<size_t>(k)] != 0;
        if (metal != via) {
            const QString metalRole = QStringLiteral("ME%1").arg(k + 1);
            const QString viaRole = QStringLiteral("VIA%1").arg(k);
            return metal ? QStringLiteral("%1 is set without %2.").arg(metalRole, viaRole)
                         : QStringLiteral("%1 is set without %2.").arg(viaRole, metalRole);
        }
    }
    return QString();
}

QString WireTraceRefusal(const TMainFormData& data, const TGDS2Stream& stream, int32_t structureIndex)
{
    // Without an ME1 role the trace is refused before the structure is looked at.
    if (data.MetalLayerIndex[0] == 0)
        return QStringLiteral("No layer in use has the first-metal role (ME1).");
    // An index outside the stream cannot be checked, so nothing is refused.
    if (structureIndex < 0 || static_cast<size_t>(structureIndex) >= stream.Structures.size())
        return QString();
    const TSTRUCTURE& shown = stream.Structures[static_cast<size_t>(structureIndex)];
    QStringList metalLayers;
    for (int k = 0; k < 5; ++k) {
        const int layer = data.MetalLayerIndex[static_cast<size_t>(k)];
        if (layer == 0)
            continue;
        // Roles are 1-based slot numbers, so layer - 1 indexes the shape counts; one metal layer
        // with shapes is enough to allow the trace.
        if (shown.TotalShapesCountByLayer[static_cast<size_t>(layer - 1)] > 0)
            return QString();
        metalLayers << QStringLiteral("ME%1 layer %2").arg(k + 1).arg(layer);
    }
    // The message lists every metal role checked, as "ME1 layer 4".
    return QStringLiteral("The structure %1 has no shape on a metal layer (%2).").arg(shown.StructureName, metalLayers.join(QStringLiteral(", ")));
}

QString WireSettingWrongMessage(const QString& tecFileName, const QString& reason)
{
    // Only the technology file's name is shown, without its folder.
    QString text = tecFileName.isEmpty() ? QStringLiteral("Wire setting wrong. No technology file is loaded.")
                                         : QStringLiteral("Wire setting wrong. Pleanse check [") + QFileInfo(tecFileName).fileName() + QStringLiteral("]");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

void DeriveProcessOrder(TMainFormData& data)
{
    // ProcessOrder[step - 1] receives the 1-based slot number; steps of 0 or below are skipped,
    // and a later slot with the same step overwrites an earlier one.
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const int step = data.Layers[static_cast<size_t>(slot)].ProcessOrder;
        if (step > 0)
            data.ProcessOrder[static_cast<size_t>(step - 1)] = static_cast<int16_t>(slot + 1);
    }
}

void DeriveDisplayOrder(TMainFormData& data)
{
    constexpr int16_t Free = -1;
    std::array<int16_t, LayerSlotCount> order;
    order.fill(Free);
    // Holds the slots without a valid position and those pushed out of a position by a later slot.
    std::vector<int> unplaced;
    for (int slot = 0; slot < LayerSlotCount; ++slot) {
        const int32_t position = data.Layers[static_cast<size_t>(slot)].DisplayOrder;
        if (position < 0 || position >= LayerSlotCount) {
            unplaced.push_back(slot);
            continue;
        }
        int16_t& entry = order[static_cast<size_t>(position)];
        // Example: slots 0 and 1 both asking for position 0 leave slot 1 there and move slot 0 to
        // unplaced.
        if (entry != Free)
            unplaced.push_back(entry);
        entry = static_cast<int16_t>(slot);
    }
    // Every slot is either in order or in unplaced, so unplaced has exactly as many slots as there
    // are free positions.
    std::sort(unplaced.begin(), unplaced.end());
    size_t next = 0;
    for (int position = 0; position < LayerSlotCount; ++position) {
        int16_t& entry = order[static_cast<size_t>(position)];
        if (entry != Free)
            continue;
        // Free positions are filled in rising order with the lowest displaced slots, and each
        // slot's DisplayOrder is updated to match.
        entry = static_cast<int16_t>(unplaced[next++]);
        data.Layers[static_cast<size_t>(entry)].DisplayOrder = position;
    }
    data.LayersDisplayOrder = order;
}
