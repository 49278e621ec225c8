// The results window: the lines of the last successful computation.
#pragma once

#include "ui/SurfaceWindow.h"

namespace coordconv {

class Form2 : public SurfaceWindow {
 public:
  Form2();
};

}  // namespace coordconv
