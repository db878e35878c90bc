#include "EmptyEffectComponent.h"
