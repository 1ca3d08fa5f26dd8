#pragma once

#include "UI/Home/HomeFeatured.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The kind of a hero slide as views compare it: HomeFeatured.resume, HomeFeatured.channel.
namespace HomeFeaturedForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(HomeFeatured)
QML_NAMED_ELEMENT(HomeFeatured)
}
