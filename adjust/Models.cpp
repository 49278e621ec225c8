#include "adjust/Models.h"
