#pragma once
#include <string>

// Whoever runs an exchange hears its progress and its messages here: a window turns them
// into bars and message boxes, the command line hears nothing. What an observer does not
// take up it ignores.
class IExchangeObserver {
public:
    virtual ~IExchangeObserver() = default;

    // The bar of the current stage, and the one over all stages: a range, then steps.
    virtual void CurrentRange(int) {}
    virtual void CurrentStep() {}
    virtual void OverallRange(int) {}
    virtual void OverallStep() {}
    virtual void Stage(const std::wstring&) {}

    // A message for the operator, with the caption and message-box flags it is shown with.
    virtual void Message(const std::wstring&, const std::wstring&, unsigned) {}

    // False when nobody watches: the exchange then spares the pauses that only let a
    // window show its last step.
    virtual bool Watching() const { return true; }

    // False when the progress goes nowhere: the upload then does not count a directory's
    // records for the range of its bar.
    virtual bool ShowsProgress() const { return true; }

    // True once the operator has asked the exchange to end at its next safe point.
    virtual bool StopRequested() const { return false; }
};

// Hears nothing; the default of every exchange.
IExchangeObserver& SilentObserver();
