// The control-points window's "Γεωαναφορά σάρωσης…": the scan and the
// GeoTIFF chosen in dialogs, the scan warped through the window's current
// fit on a thread of its own with a progress dialog that can stop it, and a
// message with what was written.
#pragma once

class QPushButton;
class QWidget;

namespace coordconv {

class ControlPointsSession;

// The command's button, for the window's row of commands.
QPushButton* ScanWarpButton(QWidget* window, ControlPointsSession& session);

}  // namespace coordconv
