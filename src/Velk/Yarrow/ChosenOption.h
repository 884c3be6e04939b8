#pragma once

namespace velk {

// A button that stands for one of a row of options only one of which is chosen at a time, as the
// authors a board can be narrowed to: screen readers see a radio button, checked while chosen
// (ChosenOptionAccessible). A class may make some of its buttons options and not others.
class ChosenOption {
public:
    virtual bool isOption() const { return true; }
    virtual bool isChosen() const = 0;

protected:
    ~ChosenOption() = default;
};

} // namespace velk
