/*
 * Keeps the ownership tree of components and the entry lists behind string lists. An owner holds
 * its components in creation order. Destroying a component first destroys the ones it owns, then
 * takes it out of its owner's list. Each change to a string list calls the change callback given
 * at construction.
 */
#include "ui/Classes.h"

#include <algorithm>

namespace ui {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (c->name_ == name) return c;
    return nullptr;
}

void TComponent::DestroyComponents() noexcept {
    // Each destructor takes its component out of the list.
    while (!components_.empty()) delete components_.back();
}

void TComponent::Remove(TComponent* component) noexcept {
    // Searching from the back finds the newest component first, which is the one DestroyComponents
    // deletes, so that removal ends quickly.
    auto it = std::find(components_.rbegin(), components_.rend(), component);
    if (it != components_.rend()) components_.erase(std::next(it).base());
}

const rtl::UnicodeString& TStrings::operator[](int index) const {
    if (index < 0 || index >= Count()) throw rtl::ERangeError(u"List index out of bounds");
    return items_[static_cast<size_t>(index)];
}

void TStrings::Clear() {
    items_.clear();
    if (changed_) changed_();
}

int TStrings::Add(const rtl::UnicodeString& entry) {
    items_.push_back(entry);
    if (changed_) changed_();
    return Count() - 1;
}

}  // namespace ui
