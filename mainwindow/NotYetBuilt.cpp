#include "mainwindow/NotYetBuilt.h"

#include <algorithm>
#include <array>

namespace {

// Every command of the program is built; a command added before its feature goes here.
constexpr std::array<TCommand, 0> NotYetBuiltCommands{};

}  // namespace

bool IsNotYetBuilt(TCommand command)
{
    return std::find(NotYetBuiltCommands.begin(), NotYetBuiltCommands.end(), command) != NotYetBuiltCommands.end();
}
