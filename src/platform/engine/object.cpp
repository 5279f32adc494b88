/*
 * Each object creates a token holding one reference for itself, dropped in its destructor.
 */
#include "platform/engine/object.h"

namespace kw {

Object::Object() : token_(new LifeToken{this, 1}) {}

Object::~Object() {
    token_->object = nullptr;
    releaseLifeToken(token_);
}

void releaseLifeToken(LifeToken* token) {
    if (--token->refs == 0) delete token;
}

}  // namespace kw
