/*
 * Flattens a structure of data set 0 or 1 off the interface thread and hands the lists to a layout
 * window, within a memory budget. RunAnalysis checks an analysis's counted memory first and
 * reports a refusal or an out-of-memory end in a message box.
 */
#include "layoutwindow/CADImageForm.h"

bool TCADImageForm::FlatternStructureInit(int DataIndex, int ImageIndex, int32_t StructureIndex, const TWorkOptions& options,
                                          uint64_t budgetBytes, const QString& analysis)
{
    TCADImageForm* target = Host().CADImageForm(ImageIndex);
    if (target == nullptr || DataIndex < 0 || DataIndex > 1)
        return false;
    const TGDS2Stream& stream = Host().MainFormData().GDS2Stream[static_cast<size_t>(DataIndex)];
    // A zero argument falls back to AnalysisBudget(), so a zero there falls back again to
    // AnalysisMemoryBudget().
    const uint64_t budget = budgetBytes != 0 ? budgetBytes : AnalysisBudget();
    // Made off the interface thread, taken over here.
    TFlatternLists made;
    TFlattenOutcome outcome;
    // A stop returns before any message or handover, leaving the target's lists untouched.
    if (RunWhileHandlingEvents([&] { outcome = FlatternStructure(stream, StructureIndex, budget, made); }, options) == TWorkEnd::Stopped)
        return false;
    if (outcome.Refused)
        Host().ShowMessageBox(outcome.Memory(analysis, stream.Structures[static_cast<size_t>(StructureIndex)].StructureName).RefusalText());
    // Only the TFlatternLists base of the target is replaced; a refusal keeps its old lists.
    if (outcome.Made)
        static_cast<TFlatternLists&>(*target) = std::move(made);
    return outcome.Made;
}

uint64_t TCADImageForm::AnalysisBudget() const { return AnalysisBudgetBytes != 0 ? AnalysisBudgetBytes : AnalysisMemoryBudget(); }

bool TCADImageForm::RunAnalysis(const TAnalysisMemory& memory, const std::function<void()>& analysis)
{
    if (!memory.Fits()) {
        Host().ShowMessageBox(memory.RefusalText());
        return false;
    }
    // An empty text means the analysis ended within memory.
    const QString failure = RunWithinMemory(memory, analysis);
    if (failure.isEmpty())
        return true;
    Host().ShowMessageBox(failure);
    return false;
}
