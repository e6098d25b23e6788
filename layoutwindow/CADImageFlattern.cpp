#include "layoutwindow/CADImageForm.h"

bool TCADImageForm::FlatternStructureInit(int DataIndex, int ImageIndex, int32_t StructureIndex, const TWorkOptions& options)
{
    TCADImageForm* target = Host().CADImageForm(ImageIndex);
    if (target == nullptr || DataIndex < 0 || DataIndex > 1)
        return false;
    const TGDS2Stream& stream = Host().MainFormData().GDS2Stream[static_cast<size_t>(DataIndex)];
    const uint64_t budget = FlattenBudgetBytes != 0 ? FlattenBudgetBytes : FlattenMemoryBudget();
    // Made off the interface thread, taken over here.
    TFlatternLists made;
    TFlattenOutcome outcome;
    if (RunWhileHandlingEvents([&] { outcome = FlatternStructure(stream, StructureIndex, budget, made); }, options) == TWorkEnd::Stopped)
        return false;
    if (outcome.Refused)
        Host().ShowMessageBox(outcome.RefusalText());
    if (outcome.Made)
        static_cast<TFlatternLists&>(*target) = std::move(made);
    return outcome.Made;
}
