#include "dsp/ReverbBase.h"

namespace tessan
{
ReverbBase::ReverbBase (const juce::String& algorithmName)
{
    name = algorithmName;
}
} // namespace tessan
