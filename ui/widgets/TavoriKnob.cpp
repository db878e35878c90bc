/*
 * Holds only the knob's destructor; its behaviour is all inherited.
 */
#include "widgets/TavoriKnob.h"

TavoriKnob::~TavoriKnob() = default;
