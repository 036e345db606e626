// What the caller of an upload is told, on the upload thread: each phase the
// device acknowledges, then the end of the upload (once, whatever its outcome).
#pragma once

#include <windows.h>

#include "DevliftApi.h"

class DEVLIFT_API FWUploalObserver {
public:
    virtual void Notify_UploadProgress(WORD phaseId, WORD phaseCount) = 0;
    virtual void Notify_UploadFinished() = 0;

protected:
    // The caller owns its observer: the library never deletes one.
    ~FWUploalObserver() = default;
};
