#include "transform/cp1251.h"
