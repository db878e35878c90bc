/*
 * Checks a FLAC file's length by seeking to its last claimed frame with libFLAC itself, discarding
 * the decoded audio and noting decode errors in a flag.
 */
#include "FlacStreamProbe.h"

#include <FLAC/stream_decoder.h>

namespace
{
FLAC__StreamDecoderWriteStatus ignoreFrame (const FLAC__StreamDecoder*, const FLAC__Frame*,
                                            const FLAC__int32* const[], void*)
{
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void noteError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* failed)
{
    *static_cast<bool*> (failed) = true;
}
} // namespace

bool FlacStreamProbe::holdsFrames (const juce::File& file, juce::int64 frames)
{
    // Returning here also keeps frames - 1 from wrapping to a huge unsigned position.
    if (frames <= 0)
        return true;
    auto* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return false;
    bool failed = false;
    bool found = false;
    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), ignoreFrame, nullptr,
                                        noteError, &failed) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_metadata (decoder))
        found = FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) (frames - 1)) && !failed;
    FLAC__stream_decoder_delete (decoder);
    return found;
}
