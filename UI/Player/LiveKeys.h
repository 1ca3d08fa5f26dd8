#pragma once

#include <functional>

// What the live player does for each of its keys. The key map decides which key calls which
// action; what an action does is the live player's.
struct LiveKeys
{
    using Step = std::function<void(int)>;
    using Action = std::function<void()>;

    // -1 previous (Up arrow), +1 next (Down arrow).
    Step changeChannel;
    // -1 previous (Left arrow), +1 next (Right arrow).
    Step changeGroup;
    // One typed channel-number digit, 0 to 9.
    Step digit;
    // Confirms the typed number at once.
    Action commit;
    // Cancels the number entry or closes the player.
    Action escape;
    // Back to the previous channel.
    Action recall;
    // Shows or hides the channel list.
    Action showList;
    // Shows the channel banner again.
    Action showInfo;
};
