// The help window: the structure of the input file with an example. Every
// press of the help button prints one more copy below the earlier ones.
#pragma once

#include "ui/SurfaceWindow.h"

namespace coordconv {

class Form3 : public SurfaceWindow {
 public:
  Form3();
};

}  // namespace coordconv
