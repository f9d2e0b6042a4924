// Why a source could not be opened, or why a movie stopped while it played, in words a user
// can act on. The engine and the movie pipeline both report through it, so that a front end
// can say more than "can't open".
#pragma once

enum class SourceFailure {
    None,
    NotFound,
    NotRegularFile,
    Unreadable,
    NameTooLong,
    DamagedPicture,
    UnknownType,
    NoVideoStream,
    NoDecoder,
    CannotPlay,
    TimedOut,
    PictureTooLarge,     // more pixels or memory than a picture may take
    PictureTookTooLong,  // its decode overran its time
    PlaybackFailed,      // a movie that opened failed later, while it played
};

// A short sentence without a final full stop; never null.
const char* SourceFailureReason(SourceFailure failure);
