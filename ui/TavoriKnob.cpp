/*
 * Defines the knob's destructor out of line, with default behaviour.
 */
#include "TavoriKnob.h"

TavoriKnob::~TavoriKnob() = default;
