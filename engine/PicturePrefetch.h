// A still picture decoded ahead of the GL: a front end names the picture it is about to open
// before it sets up its window and GL (the GL driver alone takes tens of milliseconds to load),
// and the decode runs meanwhile in the helper. The open that follows takes the decoded
// picture if it is the same file, still unchanged, decoded for the same largest texture; in
// any other case it decodes as it always does. One picture at a time, process-wide.
#pragma once

#include <memory>

#include "protocol/ImageMessages.h"

class DecodedImage;

// Starts decoding the named file on a thread of its own, in place of any earlier prefetch.
// Only plain pictures are decoded ahead: camera files of two pictures, pictures that must be
// turned upright, movies and names of no picture type are left to the open itself.
void PrefetchPicture(const char* fileName);

// Without waiting: the size of the picture the prefetch has decoded by now, when it shows as
// one flat picture (neither its type nor its name makes it a stereo pair); while it still
// decodes, the size a PNG or JPEG header declares, once read; false before that, for other
// types still decoding, or when the prefetch failed or decoded nothing. A front end can make
// its first window that size.
bool PrefetchedFlatPictureSize(unsigned& width, unsigned& height);

// Waits for the prefetch of `fileName` (as named at the open, relative to the current
// folder) and hands over its picture: null when there is none for this file, it failed, the
// file has changed since, or it was fitted into another largest texture. Where the prefetch's
// decode of this very file, unchanged since, failed for a reason that another decode would
// meet again (damaged, unsupported, too large, too slow), `failed` is told that reason, so
// that the open does not spend the time again; otherwise it is told None. Any prefetch is
// over once this returns.
std::unique_ptr<DecodedImage> TakePrefetchedPicture(const char* fileName, unsigned largest,
                                                    DecodeFailure* failed = nullptr);
