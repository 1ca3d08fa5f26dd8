import QtQuick
import Ondivo.Player

// The picture alone, always fitted and without controls: a multiview tile.
VideoSurface {
    followsAspect: false
}
