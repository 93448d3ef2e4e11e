#pragma once

// The whole state of the drawing engine for one program instance: the open
// documents and which one is current, the running interactive command (and
// the one a transparent command interrupted), the suspended LISP run, the
// command history, the session-wide settings and the inquiry values such as
// LASTPOINT. Every engine operation takes it by reference; it is owned by one
// thread (the interface thread of the editor, the calling thread of the
// console program).

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/cow.hpp"
#include "doc/document.hpp"
#include "doc/entity.hpp"
#include "doc/handle.hpp"
#include "doc/space.hpp"
#include "doc/vec.hpp"
#include "engine/block_editor_hooks.hpp"
#include "engine/clipboard.hpp"
#include "engine/command_error.hpp"
#include "engine/drafting_settings.hpp"
#include "engine/fault_guard.hpp"
#include "engine/input.hpp"
#include "engine/interactive.hpp"
#include "engine/lisp_hooks.hpp"
#include "engine/point_modifier.hpp"
#include "engine/point_text.hpp"
#include "engine/prompt.hpp"
#include "engine/registry.hpp"
#include "engine/selection_subprompt.hpp"
#include "engine/grid_snap.hpp"
#include "engine/snap_hooks.hpp"
#include "engine/undo.hpp"
#include "engine/units.hpp"
#include "engine/view.hpp"
#include "geom/affine.hpp"

namespace plandrix::engine {

class Session;
namespace cmd::compare {
struct Comparison;
}

// The views of one document: one per space, and the floating viewport the
// user works in, if any.
struct DocumentViews {
    View model;
    // By layout name.
    std::map<std::string, View, std::less<>> layouts;
    // The viewport entity of the current layout that is active.
    std::optional<doc::Handle> active_viewport;
    // Earlier views, newest last, that "zoom previous" walks back; at most
    // 50 are kept.
    std::vector<View> history;
};

// The live state of a tiled model display: the tiles' rectangles
// [x0, y0, x1, y1] (fractions of the display) in the order of the "*Active"
// configuration, the view each shows, and the current tile. Empty when the
// display is not tiled; not saved with the drawing.
struct TileState {
    std::vector<std::array<double, 4>> rects;
    std::vector<View> views;
    std::size_t current = 0;
};

// One open drawing.
struct DocumentEntry {
    std::string title;
    // Absent for a drawing that was never saved.
    std::optional<std::string> path;
    // Shared with undo steps and the model a command started from; written
    // through `doc::make_mut`, compared by identity, never by content.
    doc::Shared<doc::Document> model;
    // The model as it was last opened or saved.
    doc::Shared<doc::Document> saved_model;
    // Ordered, without repeats.
    std::vector<doc::Handle> selection;
    // What the selection keywords "p" and "previous" bring back.
    std::vector<doc::Handle> previous_selection;
    // A second handle list a command may mark beside the selection.
    std::vector<doc::Handle> marked_handles;
    UndoStack undo;
    doc::Space current_space;
    // Present while the block editor is open.
    std::optional<BlockEditorState> block_editor;
    DocumentViews views;
    TileState tiles;
    // Grows with every change of the drawing or its view.
    std::uint64_t revision = 1;
    // Unique among all documents of the process; keys per-document state
    // and finds the document again after the list changed.
    std::uint64_t identity = 0;
};

// A new entry for a drawing: the model also kept as the saved model, empty
// selections and undo history, a fresh identity, revision 1, model space
// current with its default view, no block editor.
DocumentEntry new_document_entry(doc::Document document, std::string title, std::optional<std::string> path);

// A running command as the session holds it.
struct ActiveCommand {
    // The registry name, in lower case.
    std::string name;
    // The document's selection at the start.
    std::vector<doc::Handle> selection_before;
    std::unique_ptr<FaultGuard> command;
    // A second reference to the document's model at the start.
    doc::Shared<doc::Document> model_before;
    // The document the command started in.
    std::uint64_t document_identity = 0;
};

// A drawing-opening request: it adds the opened documents through
// `Session::open_document` and answers the index of the last one.
using OpenRequest = std::function<std::expected<std::size_t, CommandError>(Session&)>;

// The state of the window-corner pick.
enum class WindowCornerState : std::uint8_t {
    // Set by a click while no command runs.
    Idle = 0,
    // Set at a command's object-selection prompt.
    Prompt = 1,
    None = 2,
};

// `check_result_coordinates` finds its document by identity or takes the
// current one.
enum class FindDocument : std::uint8_t { ByIdentity, Current };

class Session {
public:
    // No documents, no command, no LISP run, an empty history and the
    // default settings.
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Session(Session&&) noexcept;
    Session& operator=(Session&&) noexcept;

    // --- Documents ------------------------------------------------------

    std::vector<DocumentEntry> documents;
    // There is a current document only while this is below the number of
    // entries.
    std::size_t current = 0;
    // Advanced whenever documents are added or removed.
    std::uint64_t document_list_generation = 0;
    // Numbers new drawings ("Drawing1", "Drawing2" …); never reused.
    std::uint32_t drawing_counter = 0;

    DocumentEntry* current_document();
    const DocumentEntry* current_document() const;
    DocumentEntry* document_by_identity(std::uint64_t identity);

    // --- Command state --------------------------------------------------

    std::optional<ActiveCommand> active;
    // The outer command while a transparent command runs.
    std::optional<ActiveCommand> parked;
    // The last command started by name: what Enter at an idle prompt
    // repeats.
    std::optional<std::string> last_command;
    std::optional<SelectionSubprompt> selection_subprompt;
    // The first corner of a two-click window selection.
    doc::Vec2 window_corner{0.0, 0.0};
    WindowCornerState window_corner_state = WindowCornerState::None;
    // The next non-empty pick ends the selection.
    bool single_selection = false;
    // Pending point modifiers, newest last; at most `kMaxPointModifiers`.
    std::vector<PointModifier> point_modifiers;
    bool script_running = false;

    // --- LISP -------------------------------------------------------------

    std::unique_ptr<LispRun> lisp_run;
    // Set while a LISP evaluation runs.
    bool lisp_running = false;
    bool lisp_startup_done = false;
    // By document identity.
    std::map<std::uint64_t, std::shared_ptr<LispEnvironment>> lisp_environments;
    LispRunnerSettings lisp_runner;

    // --- History ----------------------------------------------------------

    // The command-line lines, oldest first; never edited after appending.
    std::vector<std::string> history_lines;

    // --- Inquiry values ---------------------------------------------------

    doc::Vec2 lastpoint{0.0, 0.0};
    double area = 0.0;
    double perimeter = 0.0;
    double distance = 0.0;
    // The last point given at a prompt with a base point, with that base.
    std::optional<std::pair<doc::Vec2, doc::Vec2>> last_segment;
    // Set only while one click is handled.
    std::optional<TrackingAlignment> tracking_alignment;

    // --- Interface and settings -------------------------------------------

    // Pixels of the drawing canvas.
    double viewport_width = 1200.0;
    double viewport_height = 800.0;
    DraftingSettings settings;
    Tracking tracking;
    // The latest tracking match that polar snap moved.
    std::optional<TrackMatch> polar_match;
    // The last "@distance<angle" entry.
    std::optional<RelativePolar> last_relative_polar;
    // The defaults of the next typed ROTATE (radians) and SCALE.
    double last_rotation = 0.0;
    double last_scale = 1.0;
    // The object a canvas click is delivering to a point prompt.
    std::optional<doc::Handle> pending_pick;
    // The last cursor position the canvas reported.
    std::optional<doc::Vec2> cursor;

    // --- History and prompt line ------------------------------------------

    // Appends one line (logged at debug level under "plandrix_engine"); at
    // more than 5000 lines the oldest 1000 go.
    void history(std::string line);
    void message(std::string_view line);
    // The prompt line: "Command:", "LINE Specify next point or [Undo]:",
    // ">>ZOOM …" while a transparent command runs, or a LISP request's line.
    std::string ui_state() const;

    // --- Commands ---------------------------------------------------------

    // Starts a command from typed text ("line", "_LINE", "'zoom", "pickbox").
    std::expected<void, CommandError> start_command(std::string_view typed);
    // Routes one input: LISP request, idle Enter, point modifiers, object
    // selection, then the command.
    std::expected<void, CommandError> handle_input(Input input);
    // Hands one input to the active command, or starts it when `input` is
    // none (the start signal).
    std::expected<void, CommandError> feed_command(std::optional<Input> input);
    // Ends a command that finished or was cancelled: result check, post-
    // command update and its undo step.
    void finish_command(ActiveCommand ended);
    // Group tidy, constraint solve and associative hatches after a change.
    void post_command_update(const doc::Shared<doc::Document>* model_before, std::optional<std::uint64_t> identity,
                             bool solve);
    // Makes the parked command active again.
    void resume_outer_command();
    // Esc.
    void cancel();
    // The prompt of the LISP request or of the active command.
    std::optional<Prompt> prompt() const;
    // Where a click at the cursor would put the point: object snap, grid,
    // tracking, ortho and polar snap. Changes only the tracking state.
    CursorSnap cursor_snap(doc::Vec2 cursor, const CursorSnapOptions& options);
    // A canvas click.
    std::expected<void, CommandError> canvas_point(const CursorSnap& snap);
    // What the active command shows at the cursor, with the current
    // properties.
    std::optional<std::vector<doc::Entity>> cursor_feedback(doc::Vec2 point) const;
    // Whether the canvas shows the pick cursor now.
    bool pick_cursor_wanted() const;

    // Applies the pending point modifiers to a point and hands it on.
    std::expected<void, CommandError> input_point(doc::Vec2 point);

    // --- Typed text ---------------------------------------------------------

    // One line entered at the command line: a text prompt takes it whole,
    // anything else is cut into items.
    std::expected<void, CommandError> submit_line(std::string_view line);
    // Cuts a line into items and dispatches each: a command start, a
    // prompt's answer, a JSON run ("name {…}") or LISP. A typed line drops
    // what is left once its command has ended; a script line goes on.
    std::expected<void, CommandError> typed_line(std::string_view line, bool script);
    // Feeds a script line by line (";" comments skipped, blank lines are
    // Enter); stops at the first error. Scripts do not nest.
    std::expected<void, CommandError> run_script(std::string_view text);
    // One typed answer to the current prompt: Enter, a point modifier, a
    // transparent command, LISP, a keyword, a point, a distance along the
    // rubber band or a tracking line, or free text.
    std::expected<void, CommandError> typed_point(std::string_view text, bool allow_lisp);

    // --- Documents and views ----------------------------------------------

    // A new empty drawing, made current; answers its index.
    std::size_t new_document(bool metric);
    std::size_t open_document(doc::Document document, std::string title, std::optional<std::string> path);
    // Runs the request under a fault guard; a fault leaves the document list
    // as it was.
    std::expected<std::size_t, CommandError> open_document_guarded(const OpenRequest& request);
    // Reads and decodes the image files a just-opened document names into
    // its image cache, on up to four threads; what could not be loaded gets
    // one history line per file. An unmodified drawing stays unmodified; an
    // index naming no document does nothing.
    void load_images(std::size_t index);
    std::expected<geom::Extents, CommandError> extents_or_limits() const;
    std::expected<void, CommandError> zoom_extents();
    std::expected<void, CommandError> zoom_at(double factor, doc::Vec2 point);
    // The drag of ZOOM's realtime prompt, in pixels (positive downward).
    std::expected<void, CommandError> realtime_zoom(double dy);
    // Sets the view twist (radians, reduced into [0, 2π)): of the viewport
    // entity `handle` in the current space when `viewport` is set ("The
    // viewport is locked." when it is the active one and locked; nothing
    // when it already has that twist), else of the current view, kept in the
    // view history. Records no undo step.
    std::expected<void, CommandError> set_view_twist(bool viewport, doc::Handle handle, double twist);

    // --- Selection --------------------------------------------------------

    std::vector<doc::Handle> selection() const;
    // Drops repeated handles (the first stays); nothing without a document.
    void set_selection(std::vector<doc::Handle> handles);

    // --- Clipboard ---------------------------------------------------------

    // One for all open drawings.
    Clipboard clipboard;

    // Replaces the whole clipboard; answers the new serial.
    std::uint64_t set_clipboard(std::vector<doc::Entity> objects, doc::Vec2 base, doc::Shared<doc::Document> definitions,
                                ClipboardSource source, std::uint64_t source_document);
    // Copies of objects of the current document, with the definitions they
    // need, become the clipboard.
    std::expected<void, CommandError> copy_objects(std::vector<doc::Entity> objects, doc::Vec2 base);
    // Pastes the clipboard into the current document's target space moved by
    // the transform; the new objects become the selection. The clipboard
    // stays as it is.
    std::expected<std::vector<doc::Handle>, CommandError> paste_clipboard(const geom::Affine2& transform);
    // Pastes the clipboard as a new block ("A$C" and eight hexadecimal
    // digits, based at the clipboard's base point) and one reference to it
    // at `at`, which becomes the selection.
    std::expected<doc::Handle, CommandError> paste_as_block(doc::Vec2 at);
    // The clipboard as DXF text for the system clipboard; none when empty,
    // above 50,000 objects, or without the file hooks.
    std::optional<std::string> clipboard_text() const;
    // Takes DXF text from the system clipboard as the new content when it is
    // a drawing of 1 to 50,000 objects; false leaves the clipboard alone.
    bool load_clipboard_text(std::string_view text);

    // --- Undo and redo --------------------------------------------------------

    // Puts the current document back as it was before its newest recorded
    // step (model and selection) and keeps what it replaced as a redo step;
    // answers the step's label, or none when there is nothing to undo.
    std::expected<std::optional<std::string>, CommandError> undo();
    // The mirror image of `undo` over the redo list.
    std::expected<std::optional<std::string>, CommandError> redo();

    // --- Queries -------------------------------------------------------------

    // The current document's angle settings; all zero without one.
    units::AngleSettings angle_settings() const;
    // The block name of the current space: a layout's name; none for model
    // space or without a document.
    std::optional<std::string> current_space_name() const;
    // Drawing units per screen pixel in the current view (a view 10 units
    // high without a document).
    double pixel_size() const;
    // Up to `limit` command names from the history, most recent first,
    // without repeats.
    std::vector<std::string> recent_commands(std::size_t limit) const;
    // The documents, prompt, running command, selection and settings as JSON.
    nlohmann::json state_summary() const;
    // The key points (grips) of the current document's object with this
    // handle, looked for in model space, then in every block definition in
    // the order of the block list; "no such object" when it is nowhere.
    std::expected<std::vector<doc::Vec2>, CommandError> key_points_of(doc::Handle handle) const;
    // A copy of the session's drafting settings whose snapunit and gridunit
    // are the current drawing's (the session's own without one).
    DraftingSettings current_drafting_settings() const;

    // --- Tiled viewports -----------------------------------------------------

    // The tiles the canvas draws: none for a layout or an untiled model.
    std::vector<doc::ViewportTile> tiled_viewport_frames() const;
    // Makes a tile current: its view becomes the model view. "No such
    // viewport." for an index out of range or an untiled display.
    std::expected<void, CommandError> set_active_tiled_viewport(std::size_t index);
    // A click on a tile: the tile's number (from 1) as the answer to the
    // viewport-joining prompts, else the tile made current.
    std::expected<void, CommandError> click_tiled_viewport(std::size_t index);
    // The saved configuration whose tiles match the tiles on display.
    std::optional<std::string> matching_named_viewports() const;

    // --- Canvas picking -----------------------------------------------------

    // A click on the canvas with no command waiting for a point: picks the
    // object under it, or opens a selection window whose next click closes
    // it (PICKADD and shift decide how the found objects join the
    // selection).
    std::expected<void, CommandError> click(doc::Vec2 point, bool shift);
    // The press of a drag: opens a window when PICKDRAG is on and no command
    // runs or the prompt selects objects.
    bool begin_drag_window(doc::Vec2 point);
    // Whether the window between the corners is a crossing one: dragged
    // toward smaller x, as the current view's twist shows it.
    bool drag_is_crossing(doc::Vec2 first, doc::Vec2 second) const;
    // Adds, removes or replaces the selection by a picked object (and its
    // group), after PICKADD and shift.
    void select_picked(doc::Handle handle, bool shift);
    // A pick by handle: selects when idle, else hands it to the command.
    std::expected<void, CommandError> pick_handle(doc::Handle handle, bool shift);
    // An object picked for the current prompt: a point on it when the prompt
    // picks an object by a point, else its handle.
    std::expected<void, CommandError> pick_for_prompt(doc::Handle handle, std::optional<doc::Vec2> point);
    // The objects under the cursor that a selection would take, topmost
    // first; empty while a window is open or nothing selects.
    std::vector<doc::Handle> objects_under_cursor(doc::Vec2 point) const;
    // The objects to cycle through at the cursor (SELECTIONCYCLING 2), when
    // there are at least two.
    std::vector<doc::Handle> cycling_candidates(doc::Vec2 point) const;
    void set_marked_handles(std::vector<doc::Handle> handles);
    // Dissolves the groups that hold any of the objects (the objects stay)
    // and writes "Group {name} ungrouped." for each, in list order.
    std::expected<bool, CommandError> report_ungroup(const std::vector<doc::Handle>& handles);

    // --- Running commands from JSON and new entities ----------------------

    // Runs a registered command at once with JSON parameters: guards, run,
    // checks, one undo step; a fault keeps the drawing as it was.
    std::expected<nlohmann::json, CommandError> run_command_json(std::string_view name, const nlohmann::json& params);
    // The properties a new entity takes from the current document's header.
    doc::Common current_properties() const;
    // The space new entities go into: model space while a floating viewport
    // is active, else the current space.
    doc::Space target_space() const;
    // The snap, grid, polar, ortho and tracking settings of the current
    // drawing (the session's own spacings without one).
    SnapSettings snap_settings() const;
    // Adds an entity with the current properties to the target space.
    std::expected<doc::Handle, CommandError> add_entity(doc::EntityKind kind);

    // ===== Members added by the JSON runner and entity helpers ===========

    // Where the object in `pending_pick` was picked; the two go together.
    std::optional<doc::Vec2> pending_pick_point;
    // The object a command means by a point it was just given: the object a
    // canvas pick is delivering at exactly that point (when it still lies in
    // `space`, else none), otherwise the topmost shown object of `space`
    // within `tolerance`. "no active document" without a drawing.
    std::expected<std::optional<doc::Handle>, CommandError> pick_near(const doc::Space& space, doc::Vec2 point,
                                                                       double tolerance) const;
    // ===== end of the JSON runner's block ================================

    // The drawing comparison COMPARE made, at most one; COMPARECLOSE ends it.
    std::shared_ptr<cmd::compare::Comparison> comparison;

private:
    // The point modifier a typed text names at this prompt, if any.
    std::optional<PointModifier> typed_modifier(std::string_view text, const Prompt& prompt);
    std::expected<void, CommandError> start_entry(const CommandSpec& entry, bool transparent);
    std::expected<void, CommandError> route_modifiers(Input input, bool& handled);
};

// Refuses a result with infinite or undefined coordinates: when an entity the
// command created or changed has such a box, the document gets back
// `snapshot` and `selection` and the error names it.
std::expected<void, CommandError> check_result_coordinates(Session& session, FindDocument find,
                                                           std::uint64_t identity,
                                                           const doc::Shared<doc::Document>& snapshot,
                                                           const std::vector<doc::Handle>& selection,
                                                           std::string_view command);

}  // namespace plandrix::engine
