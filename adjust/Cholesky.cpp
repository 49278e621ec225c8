#include "adjust/Cholesky.h"
