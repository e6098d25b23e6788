#pragma once
// What a running compare shows and asks while it works: the layer label, the layer and stage
// bars, a pass of the message loop and the interrupt button. The main window's progress panel
// implements it; tests and quillane_bench use their own.
#include <QString>

class TCompareProgress {
public:
    virtual ~TCompareProgress() = default;
    virtual void SetLayerLabel(const QString& text) = 0;  // "Layer No. " + layer number
    virtual void SetLayerBar(int position) = 0;           // 0..255: the layer slot done
    virtual void SetStageBar(int position) = 0;           // 0..90: the stage within a layer
    virtual void ProcessMessages() = 0;
    virtual bool Interrupted() = 0;                       // the interrupt button is down
};

// Shows nothing and is never interrupted.
class TSilentCompareProgress : public TCompareProgress {
public:
    void SetLayerLabel(const QString&) override {}
    void SetLayerBar(int) override {}
    void SetStageBar(int) override {}
    void ProcessMessages() override {}
    bool Interrupted() override { return false; }
};
