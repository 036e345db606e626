/*
 * Refuses the registration by throwing, which destroys the already built base part.
 */
#include "PnpConnection.h"

CPnpConnection::CPnpConnection(CConnectionList* pOwner, LPCSTR lpszLink)
    : CSystemConnection(pOwner, lpszLink) {
    throw CExcep(ERROR_NOT_SUPPORTED);
}
