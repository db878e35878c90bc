#include "DravikVoice.h"

DravikVoice::DravikVoice (tessan::PluginState& s, Wave& sampleLayer, Wave& instrument, Wave& release)
    : sampleLayerWave (sampleLayer)
    , instrumentWave (instrument)
    , releaseWave (release)
    , state (&s)
{
}

DravikVoice::~DravikVoice() = default;

void DravikVoice::noteStarted() {}
void DravikVoice::noteStopped (bool) {}
void DravikVoice::notePressureChanged() {}
void DravikVoice::notePitchbendChanged() {}
void DravikVoice::noteTimbreChanged() {}
void DravikVoice::renderNextBlock (juce::AudioBuffer<float>&, int, int) {}
void DravikVoice::setCurrentSampleRate (double newRate)
{
    currentSampleRate = newRate;
}
void DravikVoice::modWheelChanged (float) {}
void DravikVoice::applyPendingModWheel() {}
void DravikVoice::sourceEnabled (int, bool, bool) {}
void DravikVoice::matrixStateChanged (bool) {}
void DravikVoice::rowEnabled (tessan::MatrixRow*) {}
void DravikVoice::bindParametersForLayers (tessan::PluginState&) {}
