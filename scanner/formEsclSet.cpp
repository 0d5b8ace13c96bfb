/*
 * Builds the eSCL settings form from its designer file; its button handler is empty.
 */
#include "formEsclSet.h"

#include "ui_formEsclSet.h"

formEsclSet::formEsclSet(QWidget *parent) : QWidget(parent), ui(new Ui_formEsclSet)
{
    ui->setupUi(this);
}

formEsclSet::~formEsclSet()
{
    delete ui;
}

void formEsclSet::on_btnEsclSet_clicked() {}
