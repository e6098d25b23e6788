#include "mainwindow/NotYetBuilt.h"

#include <algorithm>
#include <array>

namespace {

constexpr auto NotYetBuiltCommands = std::to_array<TCommand>({
    // Layout-window interaction: snapshot, view-in-place ascent, information block.
    TCommand::SnapShot,             // NOT-YET-BUILT window-interaction
    TCommand::AscendHierarchy,      // NOT-YET-BUILT window-interaction
    TCommand::DrawInformation,      // NOT-YET-BUILT window-interaction
    // Measuring tools: rulers, automatic ruler, polygon data.
    TCommand::Ruler,                // NOT-YET-BUILT measuring-tools
    TCommand::AutoRuler,            // NOT-YET-BUILT measuring-tools
    TCommand::ClearAllRuler,        // NOT-YET-BUILT measuring-tools
    TCommand::GetPolygonData,       // NOT-YET-BUILT measuring-tools
    // Cross-section.
    TCommand::CrosssectionView,     // NOT-YET-BUILT cross-section
});

}  // namespace

bool IsNotYetBuilt(TCommand command)
{
    return std::find(NotYetBuiltCommands.begin(), NotYetBuiltCommands.end(), command) != NotYetBuiltCommands.end();
}
