#include "pages/effects/EmptyEffectComponent.h"
