#include "layoutwindow/CADImageForm.h"

bool TCADImageForm::FlatternStructureInit(int DataIndex, int ImageIndex, int32_t StructureIndex)
{
    TCADImageForm* target = Host().CADImageForm(ImageIndex);
    if (target == nullptr || DataIndex < 0 || DataIndex > 1)
        return false;
    const TGDS2Stream& stream = Host().MainFormData().GDS2Stream[static_cast<size_t>(DataIndex)];
    const uint64_t budget = FlattenBudgetBytes != 0 ? FlattenBudgetBytes : FlattenMemoryBudget();
    const TFlattenOutcome outcome = FlatternStructure(stream, StructureIndex, budget, *target);
    if (outcome.Refused)
        Host().ShowMessageBox(outcome.RefusalText());
    return outcome.Made;
}
