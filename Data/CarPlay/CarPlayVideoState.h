#pragma once

// The connection to a car display.
enum class CarPlayVideoState {
    disconnected,
    connectedAudioOnly,
    connectedVideoCapable,
};
