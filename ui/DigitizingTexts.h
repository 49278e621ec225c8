// The digitizing window's own texts, in one place.
#pragma once

#include <QString>
#include <QStringList>

namespace coordconv::digitizing_texts {

QString WindowTitle(const QString& scanName);
QString EmptyTitle();
// The command that opens the window, among the control-points window's.
QString CommandCaption();
QString CommandTip();
QString ModelCaption();
QString ControlPointsButton();
QString ControlPointsTip();
// The buttons and their tips.
QString OpenScanButton();
QString OpenScanTip();
QString PanButton();
QString PanTip();
QString AddPointButton();
QString AddPointTip();
QString NewPointButton();
QString NewPointTip();
QString FitButton();
QString FitTip();
QString OneToOneButton();
QString OneToOneTip();
QString TurnLeftTip();
QString TurnRightTip();
QString UndoButton();
QString RedoButton();
QString DeleteButton();
QString DeleteTip();
QString ResidualScaleCaption();
QString KnownButton();
QString KnownTip();
QString KnownTitle();
QString KnownFilter();
QString KnownRead(int count, const QString& name);
QString SaveButton();
QString SaveTip();
// The status line.
QString CursorAt(const QString& x, const QString& y);
QString ScaleText(const QString& percent);
QString PixelSystem();
QString GeoreferencedSystem();
QString PointAdded(int id);
QString PointsSaved(const QString& path);
// The point's dialog.
QString PointDialogTitle();
QString NewPointDialogTitle();
QString TransformedAt(const QString& X, const QString& Y);
// The new points' table: its columns.
QStringList NewPointColumns();
QString MeasuredAt(const QString& x, const QString& y);
QString IdentifierCaption();
QString KnownXCaption();
QString KnownYCaption();
QString SigmaCaption();
QString PredictedNote();
// The messages.
QString ScanNotRead(const QString& path, const QString& reason);
QString BuildingOverviews(const QString& name);
QString OverviewsInBackground();
QString OpenScanTitle();
QString ScanFilter();
QString SaveTitle();
QString SaveFilter();
QString PointRefused(const QString& reason);
QString NoFitForGcp();
QString NotSaved(const QString& path, const QString& reason);

}  // namespace coordconv::digitizing_texts
