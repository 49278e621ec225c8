#include "ui/SurfaceWindow.h"

#include <QScrollArea>
#include <QScrollBar>

#include "ui/CommandButton.h"

namespace coordconv {

SurfaceWindow::SurfaceWindow(const QString& caption, QSize clientArea, QRect returnButton)
    : QWidget(nullptr) {
  setWindowTitle(caption);
  setFixedSize(clientArea);

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("SurfaceScroll"));
  scroll_->setGeometry(QRect(QPoint(0, 0), clientArea));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->viewport()->setBackgroundRole(QPalette::Window);
  surface_ = new TextSurface;
  surface_->setObjectName(QStringLiteral("Surface"));
  surface_->setBackgroundRole(QPalette::Window);
  scroll_->setWidget(surface_);
  // A cleared surface starts again at its top left, and so does the view.
  surface_->SetClearAction([this] {
    scroll_->verticalScrollBar()->setValue(0);
    scroll_->horizontalScrollBar()->setValue(0);
  });

  command1_ = new CommandButton(QStringLiteral("Επιστροφή"), this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command1_->setGeometry(returnButton);
  command1_->raise();
  connect(command1_, &QPushButton::clicked, this, &SurfaceWindow::Return);
}

void SurfaceWindow::ShowModeless() {
  show();
  raise();
}

void SurfaceWindow::Return() { hide(); }

}  // namespace coordconv
