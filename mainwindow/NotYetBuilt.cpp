#include "mainwindow/NotYetBuilt.h"

#include <algorithm>
#include <array>

namespace {

constexpr auto NotYetBuiltCommands = std::to_array<TCommand>({
    // Layout-window interaction: snapshot, view-in-place ascent, information block.
    TCommand::SnapShot,             // NOT-YET-BUILT window-interaction
    TCommand::AscendHierarchy,      // NOT-YET-BUILT window-interaction
    TCommand::DrawInformation,      // NOT-YET-BUILT window-interaction
    // Settings dialogs.
    TCommand::LayerSetup,           // NOT-YET-BUILT settings-dialogs
    TCommand::Config,               // NOT-YET-BUILT settings-dialogs
});

}  // namespace

bool IsNotYetBuilt(TCommand command)
{
    return std::find(NotYetBuiltCommands.begin(), NotYetBuiltCommands.end(), command) != NotYetBuiltCommands.end();
}
