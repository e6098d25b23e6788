// Commands by name: what a menu item, a tool button or a shortcut row runs.
#include "mainwindow/Main.h"

#include "common/BusyGuard.h"

void TMainForm::RunCommand(TCommand command)
{
    if (BusyGuard::IsBusy())
        return;
    switch (command) {
    case TCommand::FileOpen: ToolButtonGDSFileOpenClick(); break;
    case TCommand::LoadTechnologyFile: Action_LoadTechnologyFileExecute(); break;
    case TCommand::InitializeLayerSetting: Action_InitializeLayerSettingExecute(); break;
    case TCommand::AllLayerVisible: Action_AllLayerVisibleExecute(); break;
    case TCommand::AllLayerNotVisible: Action_AllLayerNotVisibleExecute(); break;
    case TCommand::InitializeLayerListWidth: InitLayerListWidth(); break;
    case TCommand::HideLayerList: SpeedButtonLayerListVisibleClick(); break;
    case TCommand::CopyStructureName: Action_CopyStructureNameExecute(); break;
    case TCommand::CopyAllStrictureName: Action_CopyAllStrictureNameExecute(); break;
    case TCommand::StructureListSortbyName: SortStructureLists(1); break;
    case TCommand::StructureListSortbyHierarchy: SortStructureLists(-3); break;
    case TCommand::StructureListSortbyElementCount: SortStructureLists(-4); break;
    case TCommand::InitializeStructureListWidth: Action_InitializeStructureListWidthExecute(); break;
    case TCommand::HideStructureList: SpeedButtonStructureListVisibleClick(); break;
    default: break;
    }
}
