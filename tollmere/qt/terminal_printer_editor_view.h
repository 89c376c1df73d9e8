// The settings editor of w_tollmere on the screen: the terminal grid in its group box and the
// four buttons, drawn from the window's editor model. Every edit, button and cursor move goes
// to the model at once and the grid is drawn again from it, so the model stays the one truth
// (the same one the tests drive without a screen).
#pragma once

#include <QWidget>

class QTableWidget;
class QPushButton;

namespace tollmere {

class TerminalPrinterEditor;
class w_tollmere;

class TerminalPrinterEditorView : public QWidget {
    Q_OBJECT

public:
    explicit TerminalPrinterEditorView(w_tollmere& window, QWidget* parent = nullptr);

    QTableWidget* grid() const { return grid_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* delete_button() const { return delete_; }
    QPushButton* exit_button() const { return exit_; }

    // Draws every row from the model and puts the cursor on its current cell.
    void redraw();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cell_edited(int row, int column);
    void cursor_moved(int row, int column);
    void place_cursor();
    void put_cell_widget(int row, int column);

    TerminalPrinterEditor& editor_;
    QTableWidget* grid_;
    QPushButton* add_;
    QPushButton* save_;
    QPushButton* delete_;
    QPushButton* exit_;
    bool drawing_ = false;
};

// Shows the settings editor with real message boxes and returns when the user closed it.
// Starts Qt for the time the window is open unless a QApplication is already running, so that
// a run that never shows the editor (the pre-bill) makes no GUI object.
void show_settings_editor(w_tollmere& window);

// Whether this session has a screen to show a window on.
bool display_available();

}  // namespace tollmere
