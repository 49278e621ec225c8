// The control-points window's "Γεωαναφορά σάρωσης…": the scan and the
// GeoTIFF chosen in dialogs, the scan warped through the window's current
// fit on a thread of its own with a progress dialog that can stop it, and a
// message with what was written.
#pragma once

#include <functional>

#include <QString>

class QAction;
class QWidget;

namespace coordconv {

class ControlPointsSession;

// The command, for the window's menu of further commands. `scanShown`,
// when given and not empty, names the scan to warp (the digitizing window's),
// which is then not asked for.
QAction* ScanWarpAction(QWidget* window, ControlPointsSession& session,
                        std::function<QString()> scanShown = {});

}  // namespace coordconv
