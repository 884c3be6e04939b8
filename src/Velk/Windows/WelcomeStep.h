#pragma once

#include <array>
#include <optional>

namespace velk {

// The pages of the welcome tab, in the order they are shown, dotted and stepped through.
enum class WelcomeStep { intro = 0, notifications, buckets, layout, theme, signup, agents };

inline constexpr std::array allWelcomeSteps{WelcomeStep::intro,  WelcomeStep::notifications, WelcomeStep::buckets,
                                            WelcomeStep::layout, WelcomeStep::theme,         WelcomeStep::signup,
                                            WelcomeStep::agents};

constexpr int rawValue(WelcomeStep step)
{
    return static_cast<int>(step);
}

// The step with that raw value; none outside 0 to 6 (no clamping).
constexpr std::optional<WelcomeStep> welcomeStepFromRaw(int raw)
{
    if (raw < 0 || raw >= int(allWelcomeSteps.size()))
        return std::nullopt;
    return static_cast<WelcomeStep>(raw);
}

constexpr std::optional<WelcomeStep> next(WelcomeStep step)
{
    return welcomeStepFromRaw(rawValue(step) + 1);
}

constexpr std::optional<WelcomeStep> previous(WelcomeStep step)
{
    return welcomeStepFromRaw(rawValue(step) - 1);
}

} // namespace velk
