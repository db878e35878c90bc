#pragma once

namespace tessan
{
// Told by the MPE instrument about every note start and end, with the number
// of notes held once the event is counted.
class NoteListener
{
public:
    virtual ~NoteListener() = default;
    virtual void noteStarted (int numHeldNotes) = 0;
    virtual void noteEnded (int numHeldNotes) = 0;
};
} // namespace tessan
