#include "adjust/NormalEquations.h"
