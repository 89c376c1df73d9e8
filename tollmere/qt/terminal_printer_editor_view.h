// The settings editor of w_tollmere on the screen: the terminal grid dw_plane in its group box
// and the four buttons, placed as the window was drawn. The grid is the data window view of
// the editor's own grid control, which keeps the rows, the current cell and the scroll
// position; every edit and button goes to the editor's model at once and the grid is drawn
// again from it, so the model stays the one truth (the same one the tests drive without a
// screen). The footer under the foreman column counts the foremen.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

class QPushButton;

namespace tollmere {

class CellEditing;
class DataWindowView;
class TerminalPrinterEditor;
class w_tollmere;

class TerminalPrinterEditorView : public QWidget {
    Q_OBJECT

public:
    explicit TerminalPrinterEditorView(w_tollmere& window, QWidget* parent = nullptr);
    ~TerminalPrinterEditorView() override;

    DataWindowView* grid() const { return grid_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* delete_button() const { return delete_; }

    // Draws every row from the model, with the editor on its current cell.
    void redraw();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TerminalPrinterEditor& editor_;
    std::unique_ptr<CellEditing> editing_;
    DataWindowView* grid_;
    QPushButton* add_;
    QPushButton* save_;
    QPushButton* delete_;
    QPushButton* exit_;
};

// Shows the settings editor with real message boxes and returns when the user closed it.
// Starts Qt for the time the window is open unless a QApplication is already running, so that
// a run that never shows the editor (the pre-bill) makes no GUI object.
void show_settings_editor(w_tollmere& window);

// Renders the settings editor off screen into a PNG file, as it would look when opened; false
// when the file could not be written.
bool save_settings_editor_picture(w_tollmere& window, const std::string& png_path);

}  // namespace tollmere
