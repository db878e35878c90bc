/*
 * Gives mappings their owner's current value, or 0 without an owner.
 */
#include "state/ParameterType.h"

#include "state/ZelAudioParameter.h"

namespace tessan
{
float ParameterType::getOwnerValue() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}
} // namespace tessan
