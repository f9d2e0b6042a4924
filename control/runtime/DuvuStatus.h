/* HRESULT, the status codes every call of the object runtime returns, and SUCCEEDED and
 * FAILED. In C the codes are an enumeration, as the preprocessor cannot write a list out as
 * macros; each constant is an int, which is what HRESULT is. */
#ifndef DUVU_RUNTIME_DUVUSTATUS_H
#define DUVU_RUNTIME_DUVUSTATUS_H

#include <stdint.h>

#ifdef __cplusplus
#include "platform/Status.h"
#else
typedef int32_t HRESULT;
#define DUVU_HR(x) ((HRESULT)(x))
#define DUVU_STATUS(name, value) name = DUVU_HR(value),
enum DuvuStatus {
#include "platform/StatusCodes.h"
};
#undef DUVU_STATUS
#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr) ((HRESULT)(hr) < 0)
#endif /* the C list */

#endif /* DUVU_RUNTIME_DUVUSTATUS_H */
