/*
 * Hands out one shared notifier, built on first call.
 */
#include "ratingnotice.h"

TRatingNotice &TRatingNotice::Instance()
{
    static TRatingNotice notice;
    return notice;
}
