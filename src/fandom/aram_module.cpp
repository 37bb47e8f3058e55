#include "fandom/aram_module.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/text.h"
#include "fandom/web_text.h"

// Lua raises errors with longjmp, which skips C++ destructors: the functions that Lua calls
// (marked "Lua side") hold no object with a destructor across a call that may raise.

namespace kestrune::fandom {
namespace {

constexpr const char* kChunkName = "=ChampionData";
constexpr int kHookEvery = 1000;              // instructions between two clock reads
constexpr std::size_t kMaxErrorBytes = 4096;  // of a Lua error text that we pass on

// What the allocator and the hook of one state share; it outlives the state.
struct Sandbox {
    std::size_t used = 0;
    std::size_t limit = 0;
    std::chrono::steady_clock::time_point deadline;
    std::stop_token stop;
    bool timed_out = false;
    bool stopped = false;
};

void* allocate(void* user, void* block, std::size_t old_size, std::size_t new_size) {
    auto& sandbox = *static_cast<Sandbox*>(user);
    const std::size_t old_bytes = block == nullptr ? 0 : old_size;  // else old_size names a type
    if (new_size == 0) {
        std::free(block);
        sandbox.used -= old_bytes;
        return nullptr;
    }
    if (new_size > old_bytes && sandbox.used - old_bytes + new_size > sandbox.limit) return nullptr;
    void* grown = std::realloc(block, new_size);
    if (grown != nullptr) sandbox.used = sandbox.used - old_bytes + new_size;
    return grown;
}

Sandbox& sandbox_of(lua_State* L) {
    void* user = nullptr;
    lua_getallocf(L, &user);
    return *static_cast<Sandbox*>(user);
}

// Lua side. Once the time is up, every instruction fails, so that no pcall in the module
// can catch its way past the deadline.
void on_count(lua_State* L, lua_Debug*) {
    Sandbox& sandbox = sandbox_of(L);
    if (!sandbox.timed_out && !sandbox.stopped) {
        if (sandbox.stop.stop_requested())
            sandbox.stopped = true;
        else if (std::chrono::steady_clock::now() >= sandbox.deadline)
            sandbox.timed_out = true;
        else
            return;
        lua_sethook(L, on_count, LUA_MASKCOUNT, 1);
    }
    luaL_error(L, sandbox.stopped ? "the evaluation was stopped" : "time limit exceeded");
}

// Lua side: `load` that never accepts a precompiled chunk, whatever mode it is asked for.
int text_only_load(lua_State* L) {
    const int given = lua_gettop(L);
    const int passed = given < 3 ? 3 : given;
    lua_settop(L, passed);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, passed, LUA_MULTRET);
    return lua_gettop(L);
}

// Lua side: `setmetatable` that refuses finalizers. Lua runs __gc with hooks switched off,
// so no deadline could end one that never returns.
int setmetatable_without_gc(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL) return luaL_error(L, "__gc metamethods are not allowed");
        lua_pop(L, 1);
    }
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

// Lua side: the base library without its file loaders (and with the two guards above), and the table, string, math and
// utf8 libraries; nothing else.
int open_libraries(lua_State* L) {
    luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
    lua_pushnil(L);
    lua_setfield(L, -2, "dofile");
    lua_pushnil(L);
    lua_setfield(L, -2, "loadfile");
    lua_getfield(L, -1, "load");
    lua_pushcclosure(L, text_only_load, 1);
    lua_setfield(L, -2, "load");
    lua_getfield(L, -1, "setmetatable");
    lua_pushcclosure(L, setmetatable_without_gc, 1);
    lua_setfield(L, -2, "setmetatable");
    lua_pop(L, 1);
    luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
    luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
    lua_pop(L, 1);
    luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
    lua_pop(L, 1);
    return 0;
}

// Lua side: the error value as text with the stack traceback after it.
int message_handler(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    if (message == nullptr) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            message = lua_tostring(L, -1);
        else
            message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, message, 1);
    return 1;
}

// Lua side: t[k] with metamethods (index 1 the table, 2 the key).
int get_field(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Lua side: pushes table[key] and returns true, or pushes nothing when the read raised.
bool read_field(lua_State* L, int table, std::string_view key) {
    lua_pushcfunction(L, get_field);
    lua_pushvalue(L, table);
    lua_pushlstring(L, key.data(), key.size());
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// Lua side: a number, or a string that Lua's string-to-number rules accept, as a Lua number
// pushed on the stack; false (nothing pushed) for anything else.
bool push_as_number(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        lua_pushvalue(L, index);
        return true;
    }
    if (lua_type(L, index) != LUA_TSTRING) return false;
    std::size_t length = 0;
    const char* s = lua_tolstring(L, index, &length);
    if (lua_stringtonumber(L, s) == length + 1) return true;
    return false;  // lua_stringtonumber pushes nothing when it fails
}

// Lua side: the value at the top as a signed 32-bit id (truncated toward zero, never wrapped).
std::optional<std::int32_t> to_id(lua_State* L) {
    if (!push_as_number(L, -1)) return std::nullopt;
    std::optional<std::int32_t> id;
    if (lua_isinteger(L, -1)) {
        const lua_Integer v = lua_tointeger(L, -1);
        if (v >= INT32_MIN && v <= INT32_MAX) id = static_cast<std::int32_t>(v);
    } else {
        const double d = std::trunc(lua_tonumber(L, -1));
        if (d >= INT32_MIN && d <= INT32_MAX) id = static_cast<std::int32_t>(d);  // false for NaN
    }
    lua_pop(L, 1);
    return id;
}

std::optional<double> to_double(lua_State* L) {
    if (!push_as_number(L, -1)) return std::nullopt;
    const double d = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return d;
}

// Lua side: the record of the entry whose value table is at `entry`, or nothing.
std::optional<std::pair<std::int32_t, AramBalance>> read_entry(lua_State* L, int entry) {
    const int top = lua_gettop(L);
    std::optional<std::pair<std::int32_t, AramBalance>> out;
    std::optional<std::int32_t> id;
    if (read_field(L, entry, "id")) id = to_id(L);
    lua_settop(L, top);
    if (!id) return out;
    if (!read_field(L, entry, "stats") || lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        return out;
    }
    const int stats = lua_gettop(L);
    if (!read_field(L, stats, "aram") || lua_type(L, -1) != LUA_TTABLE) {
        lua_settop(L, top);
        return out;
    }
    const int aram = lua_gettop(L);
    AramBalance record;
    for (const record::Field& key : aram_modifiers()) {
        if (read_field(L, aram, key.name)) modifier(record, key) = to_double(L);
        lua_settop(L, aram);
    }
    if (!record.dmg_dealt) record.dmg_dealt = 1.0;
    if (!record.dmg_taken) record.dmg_taken = 1.0;
    lua_settop(L, top);
    out.emplace(*id, record);
    return out;
}

bool is_usable_key(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return true;  // never converted: that would upset next
    if (lua_type(L, index) != LUA_TSTRING) return false;
    std::size_t length = 0;
    const char* s = lua_tolstring(L, index, &length);
    return text::is_valid_utf8(std::string_view(s, length));
}

// Lua side: walks the table at index 1 with raw next into the map behind index 2.
int walk_table(lua_State* L) {
    auto* map = static_cast<AramBalanceMap*>(lua_touserdata(L, 2));
    lua_settop(L, 2);
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        const int value = lua_gettop(L);
        if (is_usable_key(L, value - 1) && lua_type(L, value) == LUA_TTABLE) {
            if (const auto entry = read_entry(L, value)) {
                bool stored = true;
                try {
                    (*map)[entry->first] = entry->second;  // a later entry with the same id wins
                } catch (const std::bad_alloc&) {
                    stored = false;
                }
                if (!stored) return luaL_error(L, "not enough memory");
            }
        }
        lua_settop(L, value - 1);
    }
    return 0;
}

std::string type_name(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return lua_isinteger(L, index) ? "integer" : "number";
    return lua_typename(L, lua_type(L, index));
}

// The error value at the top as bounded, valid UTF-8 text.
std::string error_text(lua_State* L) {
    if (lua_type(L, -1) != LUA_TSTRING) return "(error object is not a string)";
    std::size_t length = 0;
    const char* s = lua_tolstring(L, -1, &length);
    std::string text = decode_text(std::string_view(s, std::min(length, kMaxErrorBytes)), "UTF-8");
    if (length > kMaxErrorBytes) text += "…";
    return text;
}

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

}  // namespace

std::string ran_too_long(const LuaLimits& limits) {
    return fmt::format("runtime error: the module ran longer than {:g} s",
                       std::chrono::duration<double>(limits.max_time).count());
}

Result<AramBalanceMap> evaluate_aram_module(std::string_view source, const LuaLimits& limits, std::stop_token stop) {
    Sandbox sandbox;
    sandbox.limit = limits.max_memory;
    sandbox.deadline = std::chrono::steady_clock::now() + limits.max_time;
    sandbox.stop = std::move(stop);
    const auto out_of_time = [&]() -> std::string {
        return sandbox.stopped ? std::string(kEvaluationStopped) : ran_too_long(limits);
    };

    Result<AramBalanceMap> result = [&]() -> Result<AramBalanceMap> {
        std::unique_ptr<lua_State, StateCloser> state(lua_newstate(allocate, &sandbox));
        if (!state) return fail("memory error: not enough memory");
        lua_State* L = state.get();
        lua_sethook(L, on_count, LUA_MASKCOUNT, kHookEvery);

        lua_pushcfunction(L, open_libraries);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) return fail(fmt::format("memory error: {}", error_text(L)));

        lua_pushcfunction(L, message_handler);
        const int handler = lua_gettop(L);

        // "return " + source first: a bare table constructor is an expression, not a chunk.
        const std::string as_expression = fmt::format("return {}", source);
        int status = luaL_loadbufferx(L, as_expression.data(), as_expression.size(), kChunkName, "t");
        if (status == LUA_ERRSYNTAX) {
            lua_pop(L, 1);
            status = luaL_loadbufferx(L, source.data(), source.size(), kChunkName, "t");
        }
        if (status == LUA_ERRMEM) return fail(fmt::format("memory error: {}", error_text(L)));
        if (status != LUA_OK) return fail(fmt::format("syntax error: {}", error_text(L)));

        status = lua_pcall(L, 0, 1, handler);
        if (sandbox.timed_out || sandbox.stopped) return fail(out_of_time());
        if (status == LUA_ERRMEM) return fail(fmt::format("memory error: {}", error_text(L)));
        if (status != LUA_OK) return fail(fmt::format("runtime error: {}", error_text(L)));
        if (lua_type(L, -1) != LUA_TTABLE)
            return fail(fmt::format("error converting Lua {} to table", type_name(L, -1)));

        AramBalanceMap map;
        lua_pushcfunction(L, walk_table);
        lua_insert(L, -2);
        lua_pushlightuserdata(L, &map);
        status = lua_pcall(L, 2, 0, handler);
        if (sandbox.timed_out || sandbox.stopped) return fail(out_of_time());
        if (status == LUA_ERRMEM) return fail(fmt::format("memory error: {}", error_text(L)));
        if (status != LUA_OK) return fail(fmt::format("runtime error: {}", error_text(L)));
        return map;
    }();
    // The state is closed here, still under the deadline.
    if (sandbox.timed_out || sandbox.stopped) return fail(out_of_time());
    return result;
}

}  // namespace kestrune::fandom
