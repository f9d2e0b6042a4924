// The checks and coercions every dispatch interface runs before a member's own code: the
// member found by DISPID, the kind of call matched to the member, the argument count, and each
// argument coerced to the member's declared type. Names are matched without regard to case,
// as automation hosts (scripts above all) spell them as they please.
#pragma once

#include <functional>

#include "control/runtime/Duvu.h"

namespace duvu {

enum class Access { Get, Put, Call };

// Coerced arguments in declared order (the reverse of DISPPARAMS), at most this many.
constexpr unsigned kMaxArguments = 4;

using MemberHandler = std::function<HRESULT(const DuvuMemberDesc& member, Access access,
                                            VARIANT* args, VARIANT* result)>;

const DuvuMemberDesc* FindMember(const DuvuTypeDesc& type, DISPID id);
HRESULT IdsOfNames(const DuvuTypeDesc& type, const char* const* names, unsigned count, DISPID* ids);
// Coerces a value to a described type (a colour keeps the bits of a negative 32-bit value,
// which is how system colours arrive from hosts that only have signed integers).
HRESULT CoerceTo(std::uint16_t describedVt, const VARIANT& in, VARIANT& out);
// The variant type a described type is carried in.
std::uint16_t CarrierType(std::uint16_t describedVt);
HRESULT InvokeMember(const DuvuTypeDesc& type, DISPID id, std::uint16_t flags, DISPPARAMS* params,
                     VARIANT* result, unsigned* argError, const MemberHandler& handler);

}  // namespace duvu
