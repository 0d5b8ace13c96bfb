#include "kivResources.h"

#include <QtGlobal>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerKivResources()
{
    Q_INIT_RESOURCE(mainwindow);
    Q_INIT_RESOURCE(mainwindowskin);
    Q_INIT_RESOURCE(skin);
    Q_INIT_RESOURCE(about);
}

void initKivResources()
{
    static std::once_flag once;
    std::call_once(once, registerKivResources);
}
