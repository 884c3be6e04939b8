#pragma once

#include <array>

namespace velk {

// What a waiting program asks the user for. The value is the kind's index wherever a kind is
// stored as a number; each component that turns kinds into words keeps its own mapping.
enum class AttentionKind {
    yesNo = 0,
    password = 1,
    confirmation = 2,
    interactiveMenu = 3,
    generalInput = 4,
    // Only an agent's explicit request produces this one.
    processError = 5,
};

inline constexpr std::array allAttentionKinds{AttentionKind::yesNo, AttentionKind::password,
    AttentionKind::confirmation, AttentionKind::interactiveMenu, AttentionKind::generalInput,
    AttentionKind::processError};

} // namespace velk
