-- Drives Ardour's headless Lua session tool for ardour_session_test.sh, on its dummy backend.
--
-- ardour7-lua ardour_session.lua create DIR NAME URI LABEL VALUE [TYPE]
--   A new session DIR/NAME.ardour with a stereo audio track "Quillon" holding the plug-in URI
--   (an LV2 URI, or with TYPE VST3 a VST3 class id),
--   whose parameter LABEL is set to VALUE; saved once the engine has run the plug-in a while.
-- ardour7-lua ardour_session.lua reopen DIR NAME URI LABEL VALUE [TYPE]
--   Loads that session, prints the parameter's value as "reopened: LABEL = X", fails if it is
--   not VALUE, and saves the session again as the snapshot "reopened".
--
-- Every line the shell script looks for starts with "FAILED:" or "reopened:".

local mode, dir, name, uri, label, value = arg[1], arg[2], arg[3], arg[4], arg[5], tonumber(arg[6])
local kind = arg[7] or "LV2"

local session_open = false
local function fail(message)
    print("FAILED: " .. message)
    io.stdout:flush()
    if session_open then
        close_session()
    end
    os.exit(1)
end

if not (mode and dir and name and uri and label and value) then
    fail("usage: ardour_session.lua create|reopen DIR NAME URI LABEL VALUE [LV2|VST3]")
end

-- Long enough for the dummy engine to run many cycles, so the plug-in has seen the new value.
local function let_the_engine_run()
    ARDOUR.LuaAPI.usleep(400000)
end

-- The plug-in instance on the track "Quillon" whose URI is uri.
local function find_plugin()
    for route in Session:get_routes():iter() do
        if route:name() == "Quillon" then
            local i = 0
            while true do
                local proc = route:nth_plugin(i)
                if proc:isnil() then
                    break
                end
                local insert = proc:to_insert()
                if not insert:isnil() and insert:plugin(0):unique_id() == uri then
                    return proc
                end
                i = i + 1
            end
        end
    end
    return nil
end

-- The number that LuaAPI.set/get_processor_param take for the control input named label.
local function control_number(proc)
    local plugin = proc:to_insert():plugin(0)
    local n = 0
    for j = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_is_control(j) and plugin:parameter_is_input(j) then
            if plugin:parameter_label(j) == label then
                return n
            end
            n = n + 1
        end
    end
    fail("the plug-in has no control input named " .. label)
end

local function current_value(proc, number)
    local got, ok = ARDOUR.LuaAPI.get_processor_param(proc, number, false)
    if not ok[3] then
        fail("Ardour could not read " .. label)
    end
    return got
end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if not backend or backend:isnil() then
    fail("Ardour offers no \"None (Dummy)\" audio backend")
end

if mode == "create" then
    if not create_session(dir, name, 48000) then
        fail("Ardour could not create a session in " .. dir)
    end
    session_open = true
    local tracks = Session:new_audio_track(2, 2, nil, 1, "Quillon",
                                           ARDOUR.PresentationInfo.max_order,
                                           ARDOUR.TrackMode.Normal, true)
    if tracks:size() ~= 1 then
        fail("Ardour added no audio track")
    end
    local track = tracks:front()
    local proc = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType[kind], "")
    if proc:isnil() then
        fail("Ardour found no " .. kind .. " plug-in " .. uri .. " (LV2_PATH=" ..
             tostring(os.getenv("LV2_PATH")) .. ", VST3_PATH=" .. tostring(os.getenv("VST3_PATH")) .. ")")
    end
    if track:add_processor_by_index(proc, 0, nil, true) ~= 0 then
        fail("Ardour could not insert the plug-in on the track")
    end
    if track:to_route():nth_plugin(0):isnil() then
        fail("the track holds no plug-in after the insert")
    end
    local number = control_number(proc)
    let_the_engine_run()
    local before = current_value(proc, number)
    if before == value then
        fail(label .. " is " .. before .. " already; choose a value other than its default")
    end
    if not ARDOUR.LuaAPI.set_processor_param(proc, number, value) then
        fail("Ardour did not take " .. value .. " for " .. label)
    end
    if current_value(proc, number) ~= value then
        fail(label .. " reads " .. current_value(proc, number) .. " after setting it to " .. value)
    end
    -- Ardour hands a control's new value to the plug-in's port at its next process cycle; a
    -- save before that could not see it (a host that writes the port at once is covered by the
    -- adapter's own state test).
    let_the_engine_run()
    Session:save_state("", false, false, false, false, false)
    proc = nil
    track = nil
    tracks = nil
    collectgarbage()
    close_session()
elseif mode == "reopen" then
    if not load_session(dir, name) then
        fail("Ardour could not load the session " .. name .. " from " .. dir)
    end
    session_open = true
    local proc = find_plugin()
    if not proc then
        fail("the reopened session has no " .. uri .. " on the track Quillon")
    end
    local got = current_value(proc, control_number(proc))
    print("reopened: " .. label .. " = " .. got)
    if got ~= value then
        fail(label .. " is " .. got .. " in the reopened session, not " .. value)
    end
    let_the_engine_run()
    Session:save_state("reopened", false, false, false, false, false)
    proc = nil
    collectgarbage()
    close_session()
else
    fail("unknown mode " .. mode)
end
