/*
 * Drops one reference; the last one goes to Destroy with the count still at 1.
 */
#include "vorn/core/Attachment.h"

int Attachment::Release() {
  if (mRefCount > 1) return --mRefCount;
  Destroy();
  return 0;
}
