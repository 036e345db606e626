// The per-thread handle maps of the drawing and menu classes: permanent objects
// (attached) and temporary ones (made by FromHandle, one per handle and class).
#pragma once

#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

// Release makes a temporary object let go of its handle before it is deleted.
template <class Object, class Handle, void (*Release)(Object*)>
class AfxHandleMap {
public:
    // Temporary objects left at the thread's end go with it, without their handles.
    ~AfxHandleMap() { DeleteTemporaries(); }

    Object* Permanent(Handle h) const {
        auto it = permanent_.find(h);
        return it == permanent_.end() ? nullptr : it->second;
    }
    bool AddPermanent(Handle h, Object* object) { return permanent_.emplace(h, object).second; }
    void RemovePermanent(Handle h, const Object* object) {
        auto it = permanent_.find(h);
        if (it != permanent_.end() && it->second == object) permanent_.erase(it);
    }

    Object* Temporary(Handle h, std::type_index type) const {
        auto it = temporary_.find({h, type});
        return it == temporary_.end() ? nullptr : it->second.get();
    }
    void AddTemporary(Handle h, std::type_index type, Object* object) {
        temporary_[{h, type}].reset(object);
    }
    void DeleteTemporaries() {
        auto doomed = std::move(temporary_);
        temporary_.clear();
        for (auto& entry : doomed) Release(entry.second.get());
    }

private:
    std::unordered_map<Handle, Object*> permanent_;
    std::map<std::pair<Handle, std::type_index>, std::unique_ptr<Object>> temporary_;
};

// The calling thread's map of one kind, made on first need (create) and deleted at
// the thread's end; null before it is made and after the thread's end, so objects
// that outlive their thread's map (statics at exit) find none.
template <class Map>
Map* AfxThreadMap(bool create) {
    struct Cleanup {
        Map** slot;
        ~Cleanup() {
            Map* map = *slot;
            *slot = nullptr;
            delete map;
        }
    };
    thread_local Map* t_map = nullptr;
    if (!t_map && create) {
        t_map = new Map;
        thread_local Cleanup cleanup{&t_map};
        (void)cleanup;
    }
    return t_map;
}
