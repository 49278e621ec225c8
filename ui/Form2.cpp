#include "ui/Form2.h"

#include "ui/Twips.h"

namespace coordconv {

Form2::Form2()
    : SurfaceWindow(QStringLiteral("Αποτελέσματα μετατροπής συντεταγμένων"), TwipSize(10635, 8460),
                    TwipRect(9120, 240, 1215, 375)) {
  setObjectName(QStringLiteral("Form2"));
}

}  // namespace coordconv
